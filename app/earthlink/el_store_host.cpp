/*
 * Adapts the program's text store to the host interface of a session, passing each read, write and
 * removal on under the same key. The adapter shares ownership, so the store lives at least as long
 * as the host.
 */
#include "app/earthlink/el_store_host.h"

#include "app/earthlink/el_session.h"
#include "app/store/stored_texts.h"

namespace orvex {

namespace {

class TextsElSessionHost final : public ElSessionHost
{
public:
    explicit TextsElSessionHost(std::shared_ptr<StoredTexts> store) : m_store(std::move(store)) { }

    std::optional<QString> storedText(const QString& key) const override { return m_store->storedText(key); }
    void storeText(const QString& key, const QString& value) override { m_store->storeText(key, value); }
    void removeText(const QString& key) override { m_store->removeText(key); }

private:
    std::shared_ptr<StoredTexts> m_store;
};

} // namespace

std::shared_ptr<ElSessionHost> earthlinkStoreHost(std::shared_ptr<StoredTexts> store)
{
    // No store gives no host, so the adapter can use its store unchecked.
    return store ? std::make_shared<TextsElSessionHost>(std::move(store)) : nullptr;
}

} // namespace orvex
