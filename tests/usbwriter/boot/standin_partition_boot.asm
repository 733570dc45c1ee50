; A stand-in for a partition's boot sector, for the boot tests of the master boot record.
; Started at 0000:7C00, it writes one line to the first serial port and stops:
;   PARTITION-PROBE DL=80 DS=0000 SI=07CE ENTRY=<the 16 bytes at DS:SI> END
; so the test can compare the entry handed over with the image's partition table.

        bits 16
        cpu 386
        org 0x7C00

start:
        mov [cs:entry_si], si
        mov [cs:entry_ds], ds
        mov [cs:entry_dl], dl
        cli
        xor ax, ax
        mov ss, ax
        mov sp, 0x7C00
        push cs
        pop ds
        cld

        ; SeaBIOS copies the screen to the same serial port from its timer interrupt, a
        ; little later than the text was written ("Booting from Hard Disk.." may still be
        ; on its way). Two timer ticks with interrupts on let that copy finish; the line
        ; below is then written with interrupts off, so nothing lands in its middle.
        sti
        hlt
        hlt
        cli

        mov si, txt_dl
        call print
        mov al, [entry_dl]
        mov cx, 2
        call print_hex
        mov si, txt_ds
        call print
        mov ax, [entry_ds]
        call print_hex4
        mov si, txt_si
        call print
        mov ax, [entry_si]
        call print_hex4
        mov si, txt_entry
        call print
        mov es, [entry_ds]
        mov bx, [entry_si]
        mov di, 16
.byte:
        mov al, [es:bx]
        mov cx, 2
        call print_hex
        inc bx
        dec di
        jnz .byte
        mov si, txt_end
        call print
.halt:
        hlt
        jmp .halt                       ; interrupts stay off: the line stays whole

%include "serial_print.inc"

txt_dl          db 13, 10, "PARTITION-PROBE DL=", 0
txt_ds          db " DS=", 0
txt_si          db " SI=", 0
txt_entry       db " ENTRY=", 0
txt_end         db " END", 13, 10, 0

entry_dl        db 0
entry_ds        dw 0
entry_si        dw 0

        times 510 - ($ - $$) db 0
        dw 0xAA55
