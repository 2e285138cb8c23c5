#pragma once

#include <QIcon>

// The program icon: a meteor trail over a ping.
QIcon programIcon();
