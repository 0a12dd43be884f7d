! SPDX-License-Identifier: MIT
program caller
    use, intrinsic :: iso_c_binding, only: c_int
    use extremes, only: maximum, minimum
    implicit none
    ! Each row: first, second, third, least, greatest.
    integer(c_int) :: row(5), least, greatest
    character(len=200) :: line
    integer :: unit, status, calls, wrong

    calls = 0
    wrong = 0
    open(newunit=unit, file="calls.txt", status="old", action="read")
    do
        read(unit, '(a)', iostat=status) line
        if (status < 0) exit
        if (status > 0) error stop "calls.txt: unreadable"
        line = adjustl(line)
        if (line == "" .or. line(1:1) == "#") cycle
        read(line, *) row
        calls = calls + 1
        least = minimum(row(1), row(2), row(3))
        greatest = maximum(row(1), row(2), row(3))
        if (least /= row(4) .or. greatest /= row(5)) then
            print '(i0, 2(", ", i0), ": ", i0, ", ", i0, ", not ", i0, ", ", i0)', &
                row(1:3), least, greatest, row(4:5)
            wrong = wrong + 1
        end if
    end do
    close(unit)
    if (calls == 0) error stop "calls.txt: no calls"
    if (wrong > 0) error stop "wrong answers"
    print '(a)', "every answer right"
end program caller
