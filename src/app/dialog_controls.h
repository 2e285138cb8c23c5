#pragma once

#include <string>

class QWidget;

// The kinds of control the program's windows are built from.
enum class ControlKind { Button, PressButton, Label, HScroll, VScroll, Edit, Check, Tristate, List };

// One row of a window's control table: the resource number (-1 for plain
// labels), the caption and the place in dialog units. A label of width 0
// takes the size of its text.
struct ControlSpec {
    int id;
    ControlKind kind;
    std::string caption;
    int x, y, w, h;
};

// Makes the control at its place, named "ctl<id>" when it has a number, so
// tests find it. Edits turn typed letters into capitals.
QWidget* makeControl(const ControlSpec& c, QWidget* parent);

// Greys `caption` whenever `control` is disabled, and back: a label that
// names a control must not look live beside a dead one.
void captionFollows(QWidget& caption, QWidget& control);
