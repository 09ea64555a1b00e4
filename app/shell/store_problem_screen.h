#pragma once

#include "app/session/startup_providers.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace orvex {

// The screen that says plainly what happened to the saved data, instead of an empty window.
// `detail` (a path or the database's error) is shown small under the explanation.
class StoreProblemScreen final : public QWidget
{
    Q_OBJECT
public:
    // `onPrimary` retries (a full disk, a lock, an unusable folder), goes on (a file set aside) or
    // closes (another instance). `onClose` is the second way: close the program, or, when
    // `queuedFound` operations were read from a file set aside, go on without sending them (the
    // primary then sends them).
    StoreProblemScreen(StoreProblem problem, const QString& language, const QString& detail,
        std::function<void()> onPrimary, std::function<void()> onClose = {}, int queuedFound = 0,
        QWidget* parent = nullptr);

    StoreProblem problem() const { return m_problem; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StoreProblem m_problem;
};

} // namespace orvex
