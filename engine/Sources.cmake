# The engine's sources, for the host's library and the firmware alike.
set(BS_ENGINE_SOURCES
    Clock.cpp
    Colours.cpp
    Crc.cpp
    Draw.cpp
    FrameBuffer.cpp
    FrameReceiver.cpp
    Glyphs.cpp
    LineScreen.cpp
    PanelStream.cpp
    Playback.cpp
    Program.cpp
    ProgramStore.cpp
    Screen.cpp
    TextLayout.cpp
)
