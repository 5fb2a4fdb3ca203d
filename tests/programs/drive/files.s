; Finds a file in the directory and follows its chain of sectors.

.include "drive.inc"

DIRECTORY_TRACK = 18
ENTRY_TYPE      = 2
ENTRY_START     = 3
ENTRY_NAME      = 5
ENTRY_SIZE      = 32
NAME_FILLER     = $A0

.zeropage
entry:  .res 1
last:   .res 1

.code
; Sends nothing more once a sector cannot be read, and nothing at all of a file that is not there.
sendFile:
        jsr startDisc
        lda #DIRECTORY_TRACK
        sta track
        lda #1
        sta sector
        jsr adoptDiscId
@directory:
        jsr readSector
        cmp #OK
        bne @done
        lda #0
@entry: sta entry
        jsr compareName
        beq @found
        lda entry
        clc
        adc #ENTRY_SIZE
        bne @entry
        tax
        jsr follow
        bne @directory
@done:  rts

@found: lda entry
        ora #ENTRY_START
        tax
        jsr follow
@sector:
        jsr readSector
        cmp #OK
        bne @done
        ldx #$FF
        lda buffer
        bne @full
        ldx buffer + 1
@full:  stx last
        ldy #1
@byte:  iny
        cpy last
        bcc @send
        lda #0
        cmp buffer              ; sets the carry in the last sector
@send:  lda buffer,y
        jsr sendByte
        cpy last
        bcc @byte
        ldx #0
        jsr follow
        bne @sector
        rts

; Takes the link at buffer,X. Zero at the end of a chain.
follow: lda buffer + 1,x
        sta sector
        lda buffer,x
        sta track
        rts

; Zero when the entry is a file with the name that was asked for.
compareName:
        ldx entry
        lda buffer + ENTRY_TYPE,x
        bpl @differs
        ldy #0
@next:  lda buffer + ENTRY_NAME,x
        cpy nameLength
        beq @end
        cmp name,y
        bne @differs
        inx
        iny
        bne @next
@end:   cmp #NAME_FILLER
        rts
@differs:
        lda #1
        rts
