; For the computer: has the Kernal load "FILE" to the address that the file names.

SETLFS = $FFBA
SETNAM = $FFBD
LOAD   = $FFD5

device = $C100
result = $C101                  ; $FF while loading, then 0 or the Kernal's error number
end    = $C102

        lda #1
        ldx device
        tay
        jsr SETLFS
        lda #4
        ldx #<name
        ldy #>name
        jsr SETNAM
        lda #0
        jsr LOAD
        stx end
        sty end + 1
        bcs failed
        lda #0
failed: sta result
        jmp *

name:   .byte "file"
