# The engine's sources, for the host's library and the firmware alike.
set(BS_ENGINE_SOURCES
    Crc.cpp
    FrameBuffer.cpp
    FrameReceiver.cpp
    Glyphs.cpp
    PanelStream.cpp
    ProgramStore.cpp
    ScreenCore.cpp
)
