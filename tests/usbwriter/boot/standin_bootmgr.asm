; A stand-in for BOOTMGR, for the boot tests. Its first bytes are this code; the test pads
; the file with random bytes to the size it wants and writes the file's length at offset 4.
;
; Started at 2000:0000, it writes one line to the first serial port (3F8h) and stops:
;   BOOTMGR-PROBE DL=80 DS=0000 ES=0000 SS=0000 SP=7C00 HIDDEN=00000800 SIG=AA55
;   LENGTH=0006E000 SUM1=........ SUM2=........ END
; DS, ES, SS and SP are as the boot code left them; HIDDEN is the hidden-sector field of the
; boot sector at 0000:7C00 and SIG its last word. SUM1 is the 32-bit sum of all LENGTH bytes
; of the file as loaded from 2000:0000 on, SUM2 the sum of SUM1 after each byte, so bytes
; that are missing, doubled or out of order change it.

        bits 16
        cpu 386
        org 0

LOAD_SEGMENT    equ 0x2000

        jmp short start
        nop
        nop
length: dd 0                            ; offset 4: the file's length, set by the test

start:
        ; Nothing is written into the file before it is summed: what the boot code handed
        ; over is kept in segment 0 at VARS, the stack stays below 0000:7C00.
        mov bp, sp
        xor ax, ax
        mov gs, ax
        mov [gs:entry_sp], bp
        mov [gs:entry_ds], ds
        mov [gs:entry_es], es
        mov [gs:entry_ss], ss
        mov [gs:entry_dl], dl
        cli
        mov ss, ax
        mov sp, 0x7000
        mov ax, cs
        mov ds, ax
        cld

        xor esi, esi                    ; byte index in the file
        xor edx, edx                    ; SUM1
        xor edi, edi                    ; SUM2
.sum:
        cmp esi, [length]
        jae .summed
        mov eax, esi
        shr eax, 4
        add ax, LOAD_SEGMENT
        mov fs, ax
        mov bx, si
        and bx, 15
        movzx eax, byte [fs:bx]
        add edx, eax
        add edi, edx
        inc esi
        jmp .sum
.summed:
        mov [gs:sum1], edx
        mov [gs:sum2], edi

        mov si, txt_dl
        call print
        mov al, [gs:entry_dl]
        mov cx, 2
        call print_hex
        mov si, txt_ds
        call print
        mov ax, [gs:entry_ds]
        call print_hex4
        mov si, txt_es
        call print
        mov ax, [gs:entry_es]
        call print_hex4
        mov si, txt_ss
        call print
        mov ax, [gs:entry_ss]
        call print_hex4
        mov si, txt_sp
        call print
        mov ax, [gs:entry_sp]
        call print_hex4
        xor ax, ax
        mov es, ax
        mov si, txt_hidden
        call print
        mov eax, [es:0x7C00 + 0x1C]
        call print_hex8
        mov si, txt_sig
        call print
        mov ax, [es:0x7C00 + 510]
        call print_hex4
        mov si, txt_length
        call print
        mov eax, [length]
        call print_hex8
        mov si, txt_sum1
        call print
        mov eax, [gs:sum1]
        call print_hex8
        mov si, txt_sum2
        call print
        mov eax, [gs:sum2]
        call print_hex8
        mov si, txt_end
        call print
.halt:
        hlt
        jmp .halt

%include "serial_print.inc"

txt_dl          db 13, 10, "BOOTMGR-PROBE DL=", 0
txt_ds          db " DS=", 0
txt_es          db " ES=", 0
txt_ss          db " SS=", 0
txt_sp          db " SP=", 0
txt_hidden      db " HIDDEN=", 0
txt_sig         db " SIG=", 0
txt_length      db " LENGTH=", 0
txt_sum1        db " SUM1=", 0
txt_sum2        db " SUM2=", 0
txt_end         db " END", 13, 10, 0

; Kept in segment 0, outside the file.
VARS            equ 0x0500
entry_dl        equ VARS
entry_ds        equ VARS + 2
entry_es        equ VARS + 4
entry_ss        equ VARS + 6
entry_sp        equ VARS + 8
sum1            equ VARS + 12
sum2            equ VARS + 16
