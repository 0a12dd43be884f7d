// SPDX-License-Identifier: MIT

// Package extremes calls the extremes C library, found through pkg-config:
// the greatest and the least of three int32 values.
//
//	extremes.Minimum(4, -7, 12) // -7
//	extremes.Maximum(4, -7, 12) // 12
package extremes

// #cgo pkg-config: extremes
// #include <extremes.h>
import "C"

// Maximum is the greatest of the three; of equal ones, the first.
func Maximum(first, second, third int32) int32 {
	return int32(C.maximum(C.int(first), C.int(second), C.int(third)))
}

// Minimum is the least of the three; of equal ones, the first.
func Minimum(first, second, third int32) int32 {
	return int32(C.minimum(C.int(first), C.int(second), C.int(third)))
}
