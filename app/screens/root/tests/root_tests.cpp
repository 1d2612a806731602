#include "check/check.h"
#include "check/drop_panel.h"
#include "root/root.h"
#include "screen_world.h"

#include <QCoreApplication>
#include <QScrollArea>

#include <gtest/gtest.h>

using namespace screens_test;

TEST(Root, Debug) {
    FakeDesktop desktop;
    Model m(desktop);
    Root root(m);
    root.resize(760, 700);
    fake::prints({desk("ready")});
    root.show();
    waitFor([&] { return m.desk().has_value(); });
    check(m, {"/h/a.pdf"}, {files({"/h/a.pdf"}), good("/h/a.pdf"), done("1 file checked")});
    m.checkAnother();
    waitFor([&] { return root.findChild<DropPanel*>() != nullptr; });
    QCoreApplication::processEvents();
    auto* panel = root.findChild<DropPanel*>();
    QWidget* page = root.page();
    printf("page %d %d %d %d vis %d\n", page->x(), page->y(), page->width(), page->height(), page->isVisible());
    printf("panel %d %d %d %d vis %d parentvis %d\n", panel->x(), panel->y(), panel->width(), panel->height(), panel->isVisible(), panel->parentWidget()->isVisible());
    QWidget* body = panel->parentWidget();
    printf("body hidden %d explicit %d parent %s\n", body->isHidden(), body->testAttribute(Qt::WA_WState_ExplicitShowHide), body->parentWidget()->metaObject()->className());
    for (QWidget* c : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) { printf("child %s hidden %d geo %d %d %d %d kids %d\n", c->metaObject()->className(), c->isHidden(), c->x(), c->y(), c->width(), c->height(), int(c->findChildren<QWidget*>().size())); for (QWidget* k : c->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) printf("   %s %d %d %d %d hidden %d\n", k->metaObject()->className(), k->x(), k->y(), k->width(), k->height(), k->isHidden()); }
    QWidget* col = root.scroller()->widget();
    printf("col %d %d %d %d\n", col->x(), col->y(), col->width(), col->height());
}
