; Raster interrupts make the border red from line 100 and black from line 200. With the display off, all is border.

        .include "vic/video.inc"

        prepare
        poke    VIC_CTRL1, displayOff
        setIrqHandler upper
        poke    VIC_HLINE, 100
        poke    VIC_IRR, $0F
        poke    VIC_IMR, $01
        cli
idle:   jmp     idle

        .macro  split colour, nextLine, nextHandler
        poke    VIC_BORDERCOLOR, colour
        poke    VIC_HLINE, nextLine
        setIrqHandler nextHandler
        poke    VIC_IRR, $01
        rti
        .endmacro

upper:  split   2, 200, lower
lower:  split   0, 100, upper
