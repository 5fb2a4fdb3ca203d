; Shows two cells in the mode that it is given, with other data at each place that a mode could fetch from.

        .include "vic/video.inc"

control1 = $10
control2 = $11
code     = $92

        prepare
        poke    screen, code
        sta     screen + 1
        poke    colours, $0D
        poke    colours + 1, $02
        poke    graphics + 8 * code, %00011011
        poke    graphics + 8 * (code & $3F), %11000110
        poke    graphics, %11100100
        poke    graphics + 8, %00000011
        poke    VIC_BG_COLOR1, 3
        poke    VIC_BG_COLOR2, 4
        poke    VIC_BG_COLOR3, 7
        lda     control1
        sta     VIC_CTRL1
        lda     control2
        sta     VIC_CTRL2
idle:   jmp     idle
