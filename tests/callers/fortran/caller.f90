! SPDX-License-Identifier: MIT
program caller
    use, intrinsic :: iso_c_binding, only: c_int
    use extremes, only: maximum, minimum
    implicit none
    integer(c_int), parameter :: int_max = huge(0_c_int), int_min = -int_max - 1_c_int
    ! Each column: first, second, third, least, greatest.
    integer(c_int), parameter :: calls(5, 5) = reshape([ &
        4_c_int, -7_c_int, 12_c_int, -7_c_int, 12_c_int, &
        3_c_int, 2_c_int, 1_c_int, 1_c_int, 3_c_int, &
        9_c_int, 9_c_int, 4_c_int, 4_c_int, 9_c_int, &
        -1_c_int, -5_c_int, -3_c_int, -5_c_int, -1_c_int, &
        int_min, int_max, 0_c_int, int_min, int_max], [5, 5])
    integer(c_int) :: least, greatest
    integer :: i, wrong

    wrong = 0
    do i = 1, size(calls, 2)
        least = minimum(calls(1, i), calls(2, i), calls(3, i))
        greatest = maximum(calls(1, i), calls(2, i), calls(3, i))
        if (least /= calls(4, i) .or. greatest /= calls(5, i)) then
            print '(i0, 2(", ", i0), ": ", i0, ", ", i0, ", not ", i0, ", ", i0)', &
                calls(1:3, i), least, greatest, calls(4:5, i)
            wrong = wrong + 1
        end if
    end do
    if (wrong > 0) error stop "wrong answers"
    print '(a)', "every answer right"
end program caller
