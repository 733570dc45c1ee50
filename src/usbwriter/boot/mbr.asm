; The stick's master boot record code: bytes 0..439 of sector 0. The writer puts the disk
; signature, the partition table and 55 AA behind it.
;
; The BIOS loads sector 0 to 0000:7C00 and jumps there with the boot drive in DL. This code
;   1. moves itself to 0000:0600, so the partition's boot sector can go to 0000:7C00;
;   2. finds the first partition entry marked active (80h);
;   3. reads that partition's first sector (its LBA start, entry offset 8) to 0000:7C00 with
;      the BIOS's extended read (INT 13h AH=42h), after asking for the extensions (AH=41h);
;   4. checks that the sector ends in 55 AA and jumps to 0000:7C00 with DL = the drive and
;      DS:SI at the partition entry.
; Each failure prints a short message and stops the machine.

        bits 16
        cpu 386

RELOC           equ 0x0600
LOAD            equ 0x7C00
TABLE           equ RELOC + 446
ENTRIES         equ 4
ACTIVE          equ 0x80
ENTRY_LBA       equ 8
TRIES           equ 3

        org RELOC

start:
        cli
        xor ax, ax
        mov ss, ax
        mov sp, LOAD
        mov ds, ax
        mov es, ax
        sti
        cld
        mov si, LOAD
        mov di, RELOC
        mov cx, 256
        rep movsw
        jmp 0:moved                     ; also sets CS = 0 for BIOSes that enter at 07C0:0000

moved:
        mov [drive], dl

        mov si, TABLE
        mov cx, ENTRIES
.find:
        cmp byte [si], ACTIVE
        je .found
        add si, 16
        loop .find
        mov si, msg_no_active
        jmp fail

.found:
        ; AH=41h: BX=55AAh in; CF clear, BX=AA55h and bit 0 of CX (packet calls) out.
        mov ah, 0x41
        mov bx, 0x55AA
        mov dl, [drive]
        int 0x13
        jc .no_lba
        cmp bx, 0xAA55
        jne .no_lba
        test cl, 1
        jnz .read
.no_lba:
        mov si, msg_no_lba
        jmp fail

.read:
        mov bp, si                      ; the active entry
        mov byte [tries], TRIES
.try:
        ; The disk address packet, built on the stack from its last field to its first:
        ; 64-bit LBA, buffer segment, buffer offset, sector count, size 16.
        push dword 0
        push dword [bp + ENTRY_LBA]
        push word 0
        push word LOAD
        push word 1
        push word 0x10
        mov si, sp
        mov ah, 0x42
        mov dl, [drive]
        int 0x13
        mov sp, LOAD                    ; drops the packet; MOV leaves CF alone
        jnc .check
        dec byte [tries]
        jz .read_error
        xor ah, ah                      ; reset the drive, then try again
        mov dl, [drive]
        int 0x13
        jmp .try
.read_error:
        mov si, msg_read
        jmp fail

.check:
        cmp word [LOAD + 510], 0xAA55
        je .start_partition
        mov si, msg_no_boot_sector
        jmp fail

.start_partition:
        mov si, bp
        mov dl, [drive]
        jmp 0:LOAD

; SI = a zero-terminated message; prints it through the video BIOS and stops.
fail:
        lodsb
        or al, al
        jz .halt
        mov ah, 0x0E
        mov bx, 0x0007
        int 0x10
        jmp fail
.halt:
        hlt
        jmp .halt

msg_no_active       db "Keine aktive Partition", 13, 10, 0
msg_no_lba          db "Kein LBA-Zugriff", 13, 10, 0
msg_read            db "Lesefehler", 13, 10, 0
msg_no_boot_sector  db "Kein Startsektor", 13, 10, 0

drive               db 0
tries               db 0

        ; nasm stops with "TIMES value is negative" when the code outgrows its 440 bytes.
        times 440 - ($ - $$) db 0
