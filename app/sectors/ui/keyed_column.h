#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <any>
#include <functional>

class QVBoxLayout;
class QWidget;

namespace orvex::sectorui {

// A column of blocks, each placed under a key with the inputs it shows. A pass places the blocks
// in their order; a block whose key and inputs match the last pass keeps its widget (and whatever
// the user opened inside it), the others are built, and those no longer placed go. A new reading
// thus rebuilds only the rows it changed.
class KeyedColumn
{
public:
    explicit KeyedColumn(QVBoxLayout* layout);
    ~KeyedColumn();
    KeyedColumn(const KeyedColumn&) = delete;
    KeyedColumn& operator=(const KeyedColumn&) = delete;

    template <typename T>
    void place(const QString& key, T inputs, const std::function<QWidget*()>& build, Qt::Alignment alignment = {})
    {
        placeBlock(key, std::any(std::move(inputs)), &sameInputs<T>, build, alignment);
    }
    // Ends the pass: the blocks it did not place go, the kept ones stand in the new order.
    void finish();
    // Removes every block (a change of language or theme rebuilds them all).
    void clear();

    // The widget the last pass placed under `key` (or, during a pass, the one it may replace).
    QWidget* widget(const QString& key) const;
    int count() const { return int(m_blocks.size()); }
    // How many blocks were built since the column was made.
    int built() const { return m_built; }

private:
    using Same = bool (*)(const std::any&, const std::any&);
    struct Block
    {
        QString key;
        std::any inputs;
        Same same = nullptr;
        QWidget* widget = nullptr;
        Qt::Alignment alignment;
    };
    template <typename T> static bool sameInputs(const std::any& a, const std::any& b)
    {
        const T* x = std::any_cast<T>(&a);
        const T* y = std::any_cast<T>(&b);
        return x && y && *x == *y;
    }
    void placeBlock(const QString& key, std::any inputs, Same same, const std::function<QWidget*()>& build,
        Qt::Alignment alignment);

    QVBoxLayout* m_layout;
    QList<Block> m_blocks;
    QHash<QString, int> m_index;
    QList<Block> m_next;
    int m_built = 0;
};

} // namespace orvex::sectorui
