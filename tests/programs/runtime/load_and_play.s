; Started with RUN: loads "file" and then "scene" from drive 8, each to the address it names, and starts the scene.

SETLFS  = $FFBA
SETNAM  = $FFBD
LOAD    = $FFD5
scene   = $4000

        lda #4
        ldx #<first
        ldy #>first
        jsr load
        lda #5
        ldx #<second
        ldy #>second
        jsr load
        jmp scene

load:   jsr SETNAM
        lda #1
        ldx #8
        ldy #1
        jsr SETLFS
        lda #0
        jmp LOAD

first:  .byte "file"
second: .byte "scene"
