// A program's module that takes the extremes module from a copy of its
// folder: the test adds the require and the replace, as a user does.
module test/caller

go 1.19
