#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace orvex {

// A page for a screen that a later part of the application fills: the page background with a
// card that names the screen that will stand there.
class PlaceholderPage final : public QWidget
{
    Q_OBJECT
public:
    PlaceholderPage(QString arabicName, QString englishName, QWidget* parent = nullptr);

    QString screenName() const;
    // A widget shown centred under the card; the page takes it.
    void setActions(QWidget* actions);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF cardRect() const;
    void placeActions();

    QString m_arabic;
    QString m_english;
    QPointer<QWidget> m_actions;
};

} // namespace orvex
