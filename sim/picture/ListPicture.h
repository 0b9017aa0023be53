#pragma once

#include "data/QsdFile.h"

#include <QImage>

class DotFont;
class ProgramSlots;

// The programs of a list as the screen shows their first page, one row a program labelled
// with its number as the list shows it, the power-on program (224) first as the screen plays
// it after a reset: the preview picture of every front end.
enum class ListPictureFault {
    None,
    BadWidth,      // the header's width is no screen's (ListFitsScreen)
    NothingToDraw, // no program, or not the one asked for
    TooLarge,      // more pixels than a picture is allowed
};

// `only`: one program by its number, 0 for all; `pitch`: pixels between dots. A null picture
// when `fault` is set.
QImage DrawList(const DotFont& font, const qsd::Header& header, const ProgramSlots& programs,
                int only, int pitch, ListPictureFault& fault);
