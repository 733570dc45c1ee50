; A master boot record for the boot tests that makes the machine look like a PC whose BIOS
; keeps more of the memory below 640 KiB for itself, and then starts the writer's own MBR.
; The test puts it in sector 0 (bytes 0..439; the partition table stays) and the writer's
; sector 0 in sector REAL_MBR_SECTOR. nasm -DMEMORY_KIB=... -DREAL_MBR_SECTOR=...
;
; Started by the BIOS at 0000:7C00 with the boot drive in DL, it
;   1. moves itself to 0000:0600, as the writer's MBR does;
;   2. reads sector REAL_MBR_SECTOR to 0000:7C00;
;   3. sets the BIOS's count of conventional memory (the BIOS data area's word at 0040:0013,
;      which INT 12h returns) to MEMORY_KIB, and keeps a copy of itself in the memory so
;      taken away, at MEMORY_KIB * 1024: from there it watches INT 13h. An extended read
;      (AH=42h) whose buffer reaches that memory writes
;        WATCH: a disk read reaches the reserved memory
;      to the first serial port and stops the machine instead;
;   4. writes "LOWERED-MEMORY INT12=<what INT 12h now returns, hex> END" there;
;   5. jumps to 0000:7C00 with DL = the drive.

        bits 16
        cpu 386

RELOC           equ 0x0600
LOAD            equ 0x7C00
BDA_MEMORY_KIB  equ 0x0413
INT13_VECTOR    equ 0x13 * 4
; The copy's segment: its byte RELOC lies at MEMORY_KIB * 1024, so its offsets are ours.
WATCH_SEGMENT   equ MEMORY_KIB * 64 - RELOC / 16
%if MEMORY_KIB * 1024 < LOAD + 0x200 || MEMORY_KIB > 639
  %error "MEMORY_KIB must lie between the loaded sector and 639"
%endif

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
        jmp 0:moved

moved:
        mov [drive], dl
        push dword 0                    ; the disk address packet, as in the writer's MBR
        push dword REAL_MBR_SECTOR
        push word 0
        push word LOAD
        push word 1
        push word 0x10
        mov si, sp
        mov ah, 0x42
        int 0x13
        mov sp, LOAD
        jnc .read
        mov si, txt_read_error
        call print
        jmp halt
.read:
        mov eax, [INT13_VECTOR]
        mov [bios_int13], eax
        mov ax, WATCH_SEGMENT
        mov es, ax
        mov si, RELOC
        mov di, si
        mov cx, 256
        rep movsw                       ; the copy, with the BIOS's vector in it
        cli
        mov word [INT13_VECTOR], watch
        mov word [INT13_VECTOR + 2], WATCH_SEGMENT
        mov word [BDA_MEMORY_KIB], MEMORY_KIB

        ; As the partition probe does: the firmware's screen copy to the serial port ends
        ; within two timer ticks; the line then goes out whole with interrupts off.
        sti
        hlt
        hlt
        cli
        mov si, txt_lowered
        call print
        int 0x12
        call print_hex4
        mov si, txt_end
        call print
        sti
        mov dl, [drive]
        jmp 0:LOAD

; INT 13h, in the copy (CS = WATCH_SEGMENT): extended reads must end at or below the copy.
watch:
        cmp ah, 0x42
        jne .bios
        pushad
        movzx eax, word [si + 6]        ; the packet's buffer segment...
        shl eax, 4
        movzx ebx, word [si + 4]        ; ...offset...
        add eax, ebx
        movzx ebx, word [si + 2]        ; ...and sector count (of 512 bytes)
        shl ebx, 9
        add eax, ebx                    ; EAX = the end of the buffer
        mov bx, cs
        movzx ebx, bx
        shl ebx, 4
        add ebx, RELOC                  ; EBX = MEMORY_KIB * 1024
        cmp eax, ebx
        popad
        ja .reaches
.bios:
        jmp far [cs:bios_int13]
.reaches:
        push cs
        pop ds
        mov si, txt_watch
        call print
halt:
        cli
        hlt
        jmp halt

%include "serial_print.inc"

txt_lowered     db 13, 10, "LOWERED-MEMORY INT12=", 0
txt_end         db " END", 13, 10, 0
txt_watch       db 13, 10, "WATCH: a disk read reaches the reserved memory", 13, 10, 0
txt_read_error  db 13, 10, "LOWERED-MEMORY read error", 13, 10, 0

bios_int13      dd 0
drive           db 0

        times 440 - ($ - $$) db 0
