; First sector of the test BIOS boot program "boot/etfsboot.com".
;
; The file is this 2048-byte sector followed by GRUB's El Torito image (GRUB's own first
; sector "cdboot.img", then GRUB's core). The BIOS loads the file as a no-emulation boot
; image, but only its first few virtual sectors (8 x 512 bytes), and the image carries no
; boot info table, so nobody tells GRUB's first sector where on the disc its file lies.
; This sector finds that out itself and then starts GRUB's first sector exactly as the
; BIOS would start it on a disc that has the table:
;
;   1. Move this sector from 0000:7C00 to 0000:0600, out of the way of GRUB's sector.
;   2. Read the El Torito boot record (logical sector 17 of the disc) with INT 13h AH=42h
;      on the boot drive in DL and take the boot catalog's sector from offset 47h.
;   3. Read the boot catalog, check the validation entry (header 01h, key 55h AAh, the
;      sixteen words summing to zero) and the default entry (boot indicator 88h), and take
;      the default entry's load RBA: the disc sector where this file begins.
;   4. Read the next disc sector (GRUB's first sector) to 0000:7C00, fill in its boot info
;      table (offset 8: sector of the primary volume descriptor, the file's own sector,
;      the file's length in bytes, checksum) and jump to it with the boot drive in DL.
;      GRUB's sector then loads the rest of its file from the disc and starts GRUB.
;
; Errors are written to the screen and to the first serial port, and the machine stops.
;
; Assembled with: nasm -f bin -DGRUB_IMAGE='"grub-eltorito.img"' -o etfsboot.com etfsboot.asm

        bits 16
        cpu 386

RELOC           equ 0x0600          ; where this sector runs after step 1
LOAD            equ 0x7C00          ; where the BIOS put it, and where GRUB's sector goes
BUFFER          equ 0x1000          ; one 2048-byte disc sector
CD_SECTOR       equ 2048
BOOT_RECORD_LBA equ 17
PVD_LBA         equ 16
COM1            equ 0x3F8

        org RELOC

start:
        ; The BIOS may enter at 0000:7C00 or at 07C0:0000; everything up to the far jump
        ; uses absolute addresses only, so it runs from either.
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
        mov cx, CD_SECTOR / 2
        rep movsw                       ; DL, the boot drive, is left alone
        jmp 0:relocated

relocated:
        mov [drive], dl

        ; INT 13h extensions (AH=41h): BX=55AAh in, CF clear and BX=AA55h out, CX bit 0 set
        ; for the packet calls used below.
        mov ah, 0x41
        mov bx, 0x55AA
        int 0x13
        jc .no_ext
        cmp bx, 0xAA55
        jne .no_ext
        test cl, 1
        jnz .have_ext
.no_ext:
        mov si, msg_no_ext
        jmp fail
.have_ext:

        ; Step 2: the boot record volume descriptor.
        mov eax, BOOT_RECORD_LBA
        mov di, BUFFER
        call read_sector
        cmp byte [BUFFER], 0            ; volume descriptor type 0: boot record
        jne .bad_record
        mov si, BUFFER + 1
        mov di, id_cd001
        mov cx, 5
        repe cmpsb
        jne .bad_record
        mov si, BUFFER + 7              ; boot system identifier, padded with zeros
        mov di, id_el_torito
        mov cx, id_el_torito_len
        repe cmpsb
        je .record_ok
.bad_record:
        mov si, msg_bad_record
        jmp fail
.record_ok:

        ; Step 3: the boot catalog.
        mov eax, [BUFFER + 0x47]
        mov di, BUFFER
        call read_sector
        cmp byte [BUFFER], 1            ; validation entry: header id 1
        jne .bad_catalog
        cmp word [BUFFER + 0x1E], 0xAA55 ; key bytes 55h AAh
        jne .bad_catalog
        xor ax, ax                      ; the 16 words of the validation entry sum to 0
        mov si, BUFFER
        mov cx, 16
.sum:
        add ax, [si]
        add si, 2
        loop .sum
        test ax, ax
        jnz .bad_catalog
        cmp byte [BUFFER + 0x20], 0x88  ; default entry: bootable
        je .catalog_ok
.bad_catalog:
        mov si, msg_bad_catalog
        jmp fail
.catalog_ok:

        ; Step 4: GRUB's first sector is the disc sector after this one.
        mov eax, [BUFFER + 0x20 + 8]    ; load RBA of the default entry
        inc eax
        mov [grub_lba], eax
        mov di, LOAD
        call read_sector
        mov dword [LOAD + 8], PVD_LBA
        mov eax, [grub_lba]
        mov [LOAD + 12], eax
        mov dword [LOAD + 16], grub_end - grub_image
        mov dword [LOAD + 20], 0        ; GRUB does not check the checksum
        mov dl, [drive]
        jmp 0:LOAD

; Reads one disc sector. EAX = logical sector, DI = buffer offset in segment 0.
; Tries three times; ends in fail on the third error.
read_sector:
        mov [dap_lba], eax
        mov [dap_offset], di
        mov byte [tries], 3
.again:
        mov word [dap_count], 1         ; the BIOS may have changed it on an error
        mov si, dap
        mov dl, [drive]
        mov ah, 0x42
        int 0x13
        jnc .done
        dec byte [tries]
        jz .error
        xor ah, ah                      ; reset the drive, then again
        mov dl, [drive]
        int 0x13
        jmp .again
.error:
        mov si, msg_read_error
        jmp fail
.done:
        ret

; Writes the zero-terminated text at SI and stops.
fail:
        call print
        mov si, msg_halt
        call print
.stop:
        cli
        hlt
        jmp .stop

; Writes the zero-terminated text at SI to the screen (INT 10h AH=0Eh) and to COM1.
print:
        lodsb
        test al, al
        jz .end
        push si
        push ax
        mov ah, 0x0E
        mov bx, 0x0007
        int 0x10
        mov dx, COM1 + 5                ; line status: wait for an empty transmit register,
        mov cx, 0xFFFF                  ; but not for ever (there may be no port at all)
.wait:
        in al, dx
        test al, 0x20
        jnz .send
        loop .wait
.send:
        pop ax
        mov dx, COM1
        out dx, al
        pop si
        jmp print
.end:
        ret

id_cd001:       db "CD001"
id_el_torito:   db 'E','L',' ','T','O','R','I','T','O',' ','S','P','E','C','I','F','I','C','A','T','I','O','N', 0
id_el_torito_len equ $ - id_el_torito
msg_no_ext:     db "etfsboot: no INT 13h extensions", 0
msg_bad_record: db "etfsboot: no El Torito boot record in sector 17", 0
msg_bad_catalog: db "etfsboot: bad El Torito boot catalog", 0
msg_read_error: db "etfsboot: disc read error", 0
msg_halt:       db " - stopped.", 13, 10, 0

; Disk address packet for INT 13h AH=42h.
dap:            db 0x10, 0
dap_count:      dw 1
dap_offset:     dw 0
dap_segment:    dw 0
dap_lba:        dd 0, 0

drive:          db 0
tries:          db 0
grub_lba:       dd 0

        times CD_SECTOR - ($ - $$) db 0

; GRUB's El Torito image: its first sector, then its core.
grub_image:
        incbin GRUB_IMAGE
grub_end:
        ; GRUB's first sector reads the file's length rounded up to whole disc sectors,
        ; counted from the sector after its own, so it reads one sector more than its file
        ; holds; pad, so that this read stays inside this file.
        times (CD_SECTOR - ($ - $$) % CD_SECTOR) % CD_SECTOR db 0
        times CD_SECTOR db 0
