module example.org/extremes

go 1.19
