; SPDX-License-Identifier: MIT
; The exit codes of the installer and the uninstaller, written here alone:
; the installer's template includes this file, the installer's tests read
; it, and the table in doc/windows.md is checked against it. NSIS's own are
; 1, cancelled by the user, and 2, where it cannot make its folder for
; plug-ins in TEMP; no other outcome here leaves them.
!define EXIT_DONE 0
!define EXIT_PATH_UNCHANGED 3      ; done, but PATH could not be changed
!define EXIT_USAGE 4               ; a /D= or /Components= that cannot be followed
!define EXIT_NEWER_INSTALLED 5     ; a newer version is installed
!define EXIT_IN_USE 6              ; a file to replace or delete is in use
!define EXIT_EARLIER_STAYS 7       ; the earlier install could not be removed
!define EXIT_FILES_FAILED 8        ; files could not be written or deleted
!define EXIT_NOT_INSTALLED 9       ; the uninstaller's folder is no registered install
!define EXIT_ANOTHER_RUNNING 1618  ; another install or uninstall is running
