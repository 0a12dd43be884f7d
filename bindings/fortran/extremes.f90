! SPDX-License-Identifier: MIT
! The functions of the extremes C library, as extremes.h declares them.
module extremes
    use, intrinsic :: iso_c_binding, only: c_int
    implicit none
    private
    public :: maximum, minimum

    interface
        ! The greatest of the three; of equal ones, the first.
        pure integer(c_int) function maximum(first, second, third) bind(C, name="maximum")
            import :: c_int
            integer(c_int), value, intent(in) :: first, second, third
        end function maximum

        ! The least of the three; of equal ones, the first.
        pure integer(c_int) function minimum(first, second, third) bind(C, name="minimum")
            import :: c_int
            integer(c_int), value, intent(in) :: first, second, third
        end function minimum
    end interface
end module extremes
