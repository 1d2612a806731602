#pragma once

#include <QString>
#include <QWidget>

class Text;
class Words;

// A page's title (large, wrapping, a heading for assistive technologies) over its lead.
class Heading final : public QWidget {
    Q_OBJECT

public:
    Heading(const QString& title, const QString& lead, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setLead(const QString& lead);
    Text* title() const { return title_; }
    Words* lead() const { return lead_; }

private:
    Text* title_;
    Words* lead_;
};
