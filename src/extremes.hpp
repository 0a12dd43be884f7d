#ifndef EXTREMES_HPP
#define EXTREMES_HPP

// The greatest and the least of three values. Ties keep the earlier
// argument; only comparisons are made, so every int is a valid argument.
int maximum(int first, int second, int third) noexcept;
int minimum(int first, int second, int third) noexcept;

#endif
