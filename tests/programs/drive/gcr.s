; The group code, a bit at a time. Both routines convert A groups between (plain) and (coded).

.include "drive.inc"

.zeropage
plain:  .res 2
coded:  .res 2
groups: .res 1
left:   .res 1                  ; bytes of the group
bits:   .res 1                  ; a byte of GCR on its way, with a 1 to mark its end
code:   .res 1

.rodata
codes:  .byte $0A, $0B, $12, $13, $0E, $0F, $16, $17, $09, $19, $1A, $1B, $0D, $1D, $1E, $15
nibbles:
        .byte 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 1, 0, 12, 4, 5
        .byte 0, 0, 2, 3, 0, 15, 6, 7, 0, 9, 10, 11, 0, 13, 14, 0

.macro increment pointer
        inc pointer
        bne :+
        inc pointer + 1
:
.endmacro

.code
encode: ldx #$01
        jsr begin
@byte:  lda (plain),y
        lsr
        lsr
        lsr
        lsr
        jsr putNibble
        lda (plain),y
        and #$0F
        jsr putNibble
        jsr nextByte
        bne @byte
        rts

decode: ldx #$80
        jsr begin
@byte:  jsr getNibble
        asl
        asl
        asl
        asl
        sta (plain),y
        jsr getNibble
        ora (plain),y
        sta (plain),y
        jsr nextByte
        bne @byte
        rts

begin:  sta groups
        stx bits
        lda #4
        sta left
        ldy #0
        rts

; Zero after the last byte.
nextByte:
        increment plain
        dec left
        bne @done
        lda #4
        sta left
        dec groups
@done:  rts

putNibble:
        tax
        lda codes,x
        asl
        asl
        asl
        sta code
        ldx #5
@bit:   asl code
        rol bits
        bcc @more
        lda bits
        sta (coded),y
        increment coded
        lda #1
        sta bits
@more:  dex
        bne @bit
        rts

getNibble:
        lda #$08                ; falls out after five bits
        sta code
@bit:   asl bits
        bne @have
        lda (coded),y
        increment coded
        sec
        rol
        sta bits
@have:  rol code
        bcc @bit
        ldx code
        lda nibbles,x
        rts
