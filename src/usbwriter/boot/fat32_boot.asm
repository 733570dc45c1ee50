; The FAT32 volume's boot code, in two 512-byte parts:
;   part 1: the volume's boot sector (sector 0). Only bytes 90..509 are ours; the writer puts
;           EB 58 90 at 0..2, the BIOS parameter block at 3..89 and 55 AA at 510..511.
;   part 2: the volume's reserved sector 2 (backup copy in sector 8), ending in 55 AA.
;
; The master boot record starts part 1 at 0000:7C00 with the boot drive in DL. Part 1 loads
; part 2 to 0000:7E00 and continues there. Part 2 reads every fact of the file system from
; the parameter block, finds the file BOOTMGR in the root folder, loads the whole file at
; 2000:0000 by following its cluster chain, and jumps to 2000:0000 with DL = the drive,
; DS = ES = SS = 0, SP = 7C00 and this boot sector, unchanged, at 0000:7C00.
; The file, read in whole sectors, must end at or below the end of conventional memory as
; the BIOS reports it (INT 12h; a BIOS that keeps a larger data area below 640 KiB reports
; less) and at or below 9F000h; a larger one is refused before any of it is read.
; Disk reads use INT 13h AH=42h only, on the drive the master boot record passed in DL.
; Each failure prints a short message and stops the machine.

        bits 16
        cpu 386

; The volume's sector that holds part 2: the writer's kBootCodeSector (fat_format.h), which
; the build passes in (nasm -DBOOT_CODE_SECTOR=...), so both always name the same sector.
%ifndef BOOT_CODE_SECTOR
  %error "BOOT_CODE_SECTOR is not given: nasm -DBOOT_CODE_SECTOR=<kBootCodeSector>"
%endif

; Fields of the parameter block, addressed through BP = 7C00h.
BYTES_PER_SECTOR    equ 0x0B        ; word
SECTORS_PER_CLUSTER equ 0x0D        ; byte
RESERVED_SECTORS    equ 0x0E        ; word
NUMBER_OF_FATS      equ 0x10        ; byte
HIDDEN_SECTORS      equ 0x1C        ; dword: the volume's first sector on the disk
FAT_SIZE            equ 0x24        ; dword, in sectors
EXT_FLAGS           equ 0x28        ; word: bit 7 set = only FAT number (bits 0..3) in use
ROOT_CLUSTER        equ 0x2C        ; dword

; Our variables, just below the boot sector; the stack starts below them.
DRIVE               equ -2          ; byte
TRIES               equ -3          ; byte
CHUNK               equ -6          ; word: most sectors one read may carry (32 KiB)
FAT_START           equ -10         ; dword: first sector of the FAT in use
DATA_START          equ -14         ; dword: sector of cluster 2
CACHED_FAT_SECTOR   equ -18         ; dword: which FAT sector FAT_BUFFER holds
STACK_TOP           equ 0x7C00 - 32

BOOT                equ 0x7C00
PART2               equ 0x7E00
FAT_BUFFER          equ 0x1000      ; one sector (up to 4 KiB)
DIR_BUFFER          equ 0x2000      ; one sector (up to 4 KiB)
LOAD_SEGMENT        equ 0x2000
LOAD_LIMIT          equ 0x9F000     ; the file ends at or below this address also where INT 12h
                                    ; reports more: below the usual data area at 9FC00h
MAX_READ_BYTES      equ 0x8000

FIRST_VALID_CLUSTER equ 2
BAD_CLUSTER         equ 0x0FFFFFF7  ; and everything above it: bad or end of chain
END_OF_CHAIN        equ 0x0FFFFFF8

ENTRY_SIZE          equ 32
ENTRY_ATTRIBUTES    equ 11
ENTRY_CLUSTER_HIGH  equ 0x14
ENTRY_CLUSTER_LOW   equ 0x1A
ENTRY_FILE_SIZE     equ 0x1C
ATTR_LABEL_OR_DIR   equ 0x18        ; long-name entries (0Fh) have the label bit set too

; ---------------------------------------------------------------------------------------
; Part 1: the boot sector.
; ---------------------------------------------------------------------------------------
        section part1 start=0 vstart=BOOT

        jmp short start                 ; EB 58 90, written by the writer
        nop
        times 90 - ($ - $$) db 0        ; the parameter block, written by the writer

start:
        cli
        xor ax, ax
        mov ss, ax
        mov sp, STACK_TOP
        mov ds, ax
        mov es, ax
        sti
        cld
        jmp 0:.cs_zero
.cs_zero:
        mov bp, BOOT
        mov [bp + DRIVE], dl

        mov eax, [bp + HIDDEN_SECTORS]
        add eax, BOOT_CODE_SECTOR
        mov bx, PART2
        mov cx, 1
        call read_sectors
        cmp word [PART2 + 510], 0xAA55
        jne .no_part2
        jmp part2_start
.no_part2:
        mov si, msg_no_part2
        jmp fail

; EAX = first sector on the disk, CX = number of sectors, ES:BX = buffer. Returns with all
; registers kept, or does not return at all (read error).
read_sectors:
        mov byte [bp + TRIES], 3
        pushad
.try:
        popad                           ; INT 13h changed AX: start each try from the input
        pushad
        ; The disk address packet, from its last field to its first: 64-bit sector number,
        ; buffer segment, buffer offset, sector count, packet size 16.
        push dword 0
        push eax
        push es
        push bx
        push cx
        push word 0x10
        mov si, sp
        mov dl, [bp + DRIVE]
        mov ah, 0x42
        int 0x13
        sbb al, al                      ; AL = FFh on error
        add sp, 16
        or al, al
        jz .done
        dec byte [bp + TRIES]
        jz read_error
        xor ah, ah                      ; reset the drive, then try again
        mov dl, [bp + DRIVE]
        int 0x13
        jmp .try
.done:
        popad
        ret

read_error:
        mov si, msg_read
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

; Every message and name of both parts lies here, where there is room.
msg_read            db "Lesefehler", 13, 10, 0
msg_no_part2        db "Startcode fehlt", 13, 10, 0
bootmgr_name        db "BOOTMGR    "
msg_missing         db "BOOTMGR fehlt", 13, 10, 0
msg_too_large       db "BOOTMGR zu gross", 13, 10, 0
msg_broken          db "Dateisystem defekt", 13, 10, 0

        times 510 - ($ - $$) db 0       ; nasm fails here when part 1 outgrows its bytes
        dw 0xAA55

; ---------------------------------------------------------------------------------------
; Part 2: reserved sector BOOT_CODE_SECTOR, loaded at 0000:7E00.
; ---------------------------------------------------------------------------------------
        section part2 start=512 vstart=PART2

part2_start:
        ; The FATs follow the reserved sectors, the data region follows the FATs.
        movzx eax, word [bp + RESERVED_SECTORS]
        add eax, [bp + HIDDEN_SECTORS]
        mov ebx, [bp + FAT_SIZE]
        movzx ecx, byte [bp + NUMBER_OF_FATS]
        imul ecx, ebx
        add ecx, eax
        mov [bp + DATA_START], ecx
        movzx ecx, byte [bp + EXT_FLAGS]
        test cl, 0x80
        jz .mirrored
        and cl, 0x0F
        imul ecx, ebx
        add eax, ecx
.mirrored:
        mov [bp + FAT_START], eax
        and dword [bp + CACHED_FAT_SECTOR], 0   ; never a FAT sector: there is a boot sector
        mov ax, MAX_READ_BYTES
        xor dx, dx
        div word [bp + BYTES_PER_SECTOR]
        mov [bp + CHUNK], ax

; Find the 8.3 entry "BOOTMGR" in the root folder, cluster by cluster, sector by sector.
        mov eax, [bp + ROOT_CLUSTER]
.folder_cluster:
        cmp eax, END_OF_CHAIN
        jae missing
        call check_cluster
        push eax
        call cluster_sector
        movzx dx, byte [bp + SECTORS_PER_CLUSTER]
.folder_sector:
        mov bx, DIR_BUFFER
        mov cx, 1
        call read_sectors
        mov cx, [bp + BYTES_PER_SECTOR]
        shr cx, 5                       ; entries per sector
        mov di, bx
.entry:
        cmp byte [di], 0                ; no entries after this one
        je missing
        test byte [di + ENTRY_ATTRIBUTES], ATTR_LABEL_OR_DIR
        jnz .next_entry
        push cx                         ; deleted entries (E5h) never match the name
        push di
        mov si, bootmgr_name
        mov cx, 11
        repe cmpsb
        pop di
        pop cx
        je found
.next_entry:
        add di, ENTRY_SIZE
        loop .entry
        inc eax
        dec dx
        jnz .folder_sector
        pop eax
        call next_cluster
        jmp .folder_cluster

found:
        ; The room from LOAD_SEGMENT:0 up to the end of conventional memory (INT 12h: AX = its
        ; KiB), at most up to LOAD_LIMIT, in whole sectors: the file, read in whole sectors,
        ; must fit in it. A BIOS that reports less than LOAD_SEGMENT leaves no room.
        int 0x12
        movzx eax, ax
        shl eax, 10
        cmp eax, LOAD_LIMIT
        jb .below_limit
        mov eax, LOAD_LIMIT
.below_limit:
        sub eax, LOAD_SEGMENT * 16
        jb too_large
        movzx ecx, word [bp + BYTES_PER_SECTOR]
        xor edx, edx
        div ecx
        mul ecx
        cmp [di + ENTRY_FILE_SIZE], eax
        ja too_large
        ; SI = sectors still to load: the file size rounded up to whole sectors.
        mov eax, [di + ENTRY_FILE_SIZE]
        add eax, ecx
        dec eax
        xor edx, edx
        div ecx
        mov si, ax
        or si, si                       ; an empty file is as good as none
        jz missing
        mov ax, [di + ENTRY_CLUSTER_HIGH]
        shl eax, 16
        mov ax, [di + ENTRY_CLUSTER_LOW]
        mov di, LOAD_SEGMENT            ; DI = segment of the next read, at offset 0
.file_cluster:
        call check_cluster              ; also catches a chain shorter than the file
        push eax
        call cluster_sector
        movzx dx, byte [bp + SECTORS_PER_CLUSTER]   ; DX = sectors of this cluster to read
.chunk:
        ; The last cluster is read only as far as the file's last sector, so nothing lands
        ; beyond the room checked above. Reads start at offset 0 and never cross a segment's end.
        mov cx, dx
        cmp cx, si
        jbe .not_past_file
        mov cx, si
.not_past_file:
        cmp cx, [bp + CHUNK]
        jbe .not_too_long
        mov cx, [bp + CHUNK]
.not_too_long:
        mov es, di
        xor bx, bx
        call read_sectors
        push ds
        pop es
        movzx ecx, cx
        add eax, ecx
        sub dx, cx
        sub si, cx
        push eax
        push dx
        mov ax, cx
        mul word [bp + BYTES_PER_SECTOR] ; at most 32 KiB: fits AX
        shr ax, 4
        add di, ax
        pop dx
        pop eax
        or si, si
        jz start_file
        or dx, dx
        jnz .chunk
        pop eax
        call next_cluster
        jmp .file_cluster

start_file:
        cli
        mov sp, BOOT
        sti
        mov dl, [bp + DRIVE]
        jmp LOAD_SEGMENT:0

; EAX = a cluster number; stops with a message unless it can be a data cluster.
check_cluster:
        cmp eax, FIRST_VALID_CLUSTER
        jb .broken
        cmp eax, BAD_CLUSTER
        jb .ok
.broken:
        mov si, msg_broken
        jmp fail
.ok:
        ret

; EAX = a cluster number -> EAX = its first sector on the disk.
cluster_sector:
        push ecx
        push edx
        sub eax, FIRST_VALID_CLUSTER
        movzx ecx, byte [bp + SECTORS_PER_CLUSTER]
        mul ecx
        add eax, [bp + DATA_START]
        pop edx
        pop ecx
        ret

; EAX = a cluster number -> EAX = the next cluster of its chain, from the FAT in use.
next_cluster:
        pushad
        shl eax, 2                      ; 4 bytes per FAT entry
        movzx ecx, word [bp + BYTES_PER_SECTOR]
        xor edx, edx
        div ecx                         ; EAX = sector within the FAT, EDX = byte in it
        add eax, [bp + FAT_START]
        mov bx, FAT_BUFFER
        cmp eax, [bp + CACHED_FAT_SECTOR]
        je .cached
        mov [bp + CACHED_FAT_SECTOR], eax
        mov cx, 1
        call read_sectors
.cached:
        add bx, dx
        mov eax, [bx]
        and eax, 0x0FFFFFFF             ; the top four bits are reserved
        mov bx, sp
        mov [bx + 28], eax              ; EAX's place in the PUSHAD frame
        popad
        ret

missing:
        mov si, msg_missing
        jmp fail
too_large:
        mov si, msg_too_large
        jmp fail

        times 510 - ($ - $$) db 0       ; nasm fails here when part 2 outgrows its bytes
        dw 0xAA55
