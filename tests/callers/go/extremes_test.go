// SPDX-License-Identifier: MIT
package caller

import (
	"bufio"
	"os"
	"strconv"
	"strings"
	"testing"

	"extremes"
)

// The calls of calls.txt, each five int32 values: first, second, third,
// least, greatest.
func calls(t *testing.T) [][5]int32 {
	file, err := os.Open("calls.txt")
	if err != nil {
		t.Fatal(err)
	}
	defer file.Close()
	var rows [][5]int32
	lines := bufio.NewScanner(file)
	for lines.Scan() {
		fields := strings.Fields(lines.Text())
		if len(fields) == 0 || strings.HasPrefix(fields[0], "#") {
			continue
		}
		if len(fields) != 5 {
			t.Fatalf("calls.txt: %q is not five numbers", lines.Text())
		}
		var row [5]int32
		for i, field := range fields {
			number, err := strconv.ParseInt(field, 10, 32)
			if err != nil {
				t.Fatal(err)
			}
			row[i] = int32(number)
		}
		rows = append(rows, row)
	}
	if err := lines.Err(); err != nil {
		t.Fatal(err)
	}
	if len(rows) == 0 {
		t.Fatal("calls.txt: no calls")
	}
	return rows
}

func TestExtremes(t *testing.T) {
	for _, c := range calls(t) {
		least := extremes.Minimum(c[0], c[1], c[2])
		greatest := extremes.Maximum(c[0], c[1], c[2])
		if least != c[3] || greatest != c[4] {
			t.Errorf("%d, %d, %d: %d, %d, not %d, %d", c[0], c[1], c[2],
				least, greatest, c[3], c[4])
		}
	}
}
