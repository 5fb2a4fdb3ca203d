; Firmware that starts at once and only counts, for a computer or a drive. tests/runtime/idle_rom.h has its addresses.

passes  = $10
nmis    = $11
resets  = $12

reset:  ldx #$FF        ; $E000
        txs
        inc resets
loop:   jsr count       ; $E005
        jmp loop        ; $E008
count:  lda #$80        ; $E00B
        inc passes      ; $E00D
        rts             ; $E00F

nmi:    inc nmis
irq:    rti

        .segment "VECTORS"
        .word nmi, reset, irq
