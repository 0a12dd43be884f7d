// The module is taken from a copy of this folder (a replace, or vendoring),
// never fetched: a path with no dot in its first element is one that the go
// command never looks up on a host.
module extremes

go 1.19
