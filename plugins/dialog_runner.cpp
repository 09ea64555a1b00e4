/*
 * Lets a coroutine wait for a dialog while the event loop keeps running. Both the dialog's
 * finished signal and its destruction lead to one relay, whose first call decides the result.
 */
#include "plugins/dialog_runner.h"

#include <QDialog>

#include <QCoro/QCoroSignal>

namespace orvex {

namespace {

// Turns the dialog's answer, or its destruction, into one signal to wait for.
class DialogRelay : public QObject
{
    Q_OBJECT
public:
    void finish(int value)
    {
        // An answered dialog is destroyed later; that second call must not replace the answer.
        if (m_done)
            return;
        m_done = true;
        result = value;
        emit finished();
    }
    int result = QDialog::Rejected;

signals:
    void finished();

private:
    bool m_done = false;
};

} // namespace

QCoro::Task<int> runDialog(QDialog* dialog)
{
    DialogRelay relay;
    QObject::connect(dialog, &QDialog::finished, &relay, [&relay](int result) { relay.finish(result); });
    QObject::connect(dialog, &QObject::destroyed, &relay, [&relay] { relay.finish(QDialog::Rejected); });
    dialog->open();
    co_await qCoro(&relay, &DialogRelay::finished);
    co_return relay.result;
}

} // namespace orvex

#include "dialog_runner.moc"
