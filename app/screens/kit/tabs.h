#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

// One tab of a Tabs control: a checkable button whose title is dark while it is selected.
class Tab final : public QAbstractButton {
    Q_OBJECT

public:
    explicit Tab(const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    bool event(QEvent* event) override;
};

// The tab control: tabs side by side on a soft capsule, the selected one on a white capsule
// with a faint shadow.
class Tabs final : public QWidget {
    Q_OBJECT

public:
    explicit Tabs(QWidget* parent = nullptr);

    Tab* add(const QString& title);
    const QList<Tab*>& tabs() const { return tabs_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Tab*> tabs_;
};
