; Waits on voice 3 as programs do: for its envelope to peak, then for eight bytes of its noise, each unlike the one
; before. Then counts up at done.

        .include "c64.inc"

done    = $02
randoms = $10                   ; 8 bytes

        sei
        lda     #0
        sta     done
        lda     #$FF
        sta     SID_S3Lo
        sta     SID_S3Hi
        lda     #$20            ; attack 2: 16 ms to the peak
        sta     SID_AD3
        lda     #$F0
        sta     SID_SUR3
        lda     #$81            ; noise with the gate on
        sta     SID_Ctl3

peak:   lda     SID_Read3
        cmp     #$FF
        bne     peak

        ldx     #7
        lda     SID_Noise
same:   cmp     SID_Noise
        beq     same
        lda     SID_Noise
        sta     randoms,x
        dex
        bpl     same

        inc     done
idle:   jmp     idle
