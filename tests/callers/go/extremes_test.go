// SPDX-License-Identifier: MIT
package extremes

import (
	"math"
	"testing"
)

func TestExtremes(t *testing.T) {
	calls := []struct {
		first, second, third int32
		least, greatest      int32
	}{
		{4, -7, 12, -7, 12},
		{3, 2, 1, 1, 3},
		{9, 9, 4, 4, 9},
		{-1, -5, -3, -5, -1},
		{math.MinInt32, math.MaxInt32, 0, math.MinInt32, math.MaxInt32},
	}
	for _, c := range calls {
		least := Minimum(c.first, c.second, c.third)
		greatest := Maximum(c.first, c.second, c.third)
		if least != c.least || greatest != c.greatest {
			t.Errorf("%d, %d, %d: %d, %d, not %d, %d", c.first, c.second, c.third,
				least, greatest, c.least, c.greatest)
		}
	}
}
