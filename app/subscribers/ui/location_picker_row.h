#pragma once

#include "app/base/location_draft.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvex {

class DecoratedTextField;

// The location row of a form: a button while no place is chosen; once one is, the place (its
// landmark, else its coordinates) with a change button and a remove button. The row never changes
// the place itself: the form picks or clears it and hands it back.
class LocationPickerRow final : public QWidget
{
    Q_OBJECT
public:
    explicit LocationPickerRow(QWidget* parent = nullptr);

    void setLocation(const std::optional<LocationDraft>& location);
    const std::optional<LocationDraft>& location() const { return m_location; }
    // What the chosen place is shown as ("" without one).
    QString placeText() const;

signals:
    void pickRequested();
    void removeRequested();

private:
    void rebuild();

    std::optional<LocationDraft> m_location;
    QWidget* m_content = nullptr;
};

// Where the maps area's picker is not part of the program: the place typed as coordinates, with an
// optional landmark. Answers none when the user leaves it.
class CoordinatesEntry final : public QWidget
{
    Q_OBJECT
public:
    CoordinatesEntry(const QString& title, const std::optional<LocationDraft>& initial, QWidget* parent = nullptr);

    DecoratedTextField* coordinatesField() const { return m_coordinates; }
    DecoratedTextField* landmarkField() const { return m_landmark; }
    QPushButton* confirmButton() const { return m_confirm; }

private:
    void confirm();

    DecoratedTextField* m_coordinates;
    DecoratedTextField* m_landmark;
    QPushButton* m_confirm;
};

// The location picker of the maps area when the program has one (route "/location-picker"),
// else the coordinates entry; none when the user leaves without choosing.
QCoro::Task<std::optional<LocationDraft>> pickLocation(
    QWidget* context, QString title, std::optional<LocationDraft> initial);

} // namespace orvex
