#pragma once

#include <QWidget>

class Model;

// The kinds of page the window can show, and which one the model calls for.
enum class PageKind { none, trouble, join, start, waiting, check, seal };

// The first rule that holds picks the page: trouble, joining, no desk, the "new" and "waiting"
// modes, then the open tab.
PageKind pageFor(const Model& m);

// True while this computer is set up or practising, outside the setup page: the tabs show and
// drops are taken.
bool working(const Model& m);

// The bottom bar shows in the modes "ready" and "check", whatever else is open.
bool showsBottom(const Model& m);

// Whether a drop of files would be taken now.
bool takesDrops(const Model& m);

// A fresh page of that kind, or nothing for `none`.
QWidget* makePage(PageKind kind, Model& m);
