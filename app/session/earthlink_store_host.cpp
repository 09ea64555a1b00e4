/*
 * Adapts the program's store to the key and text interface the EarthLink session expects,
 * forwarding each call unchanged.
 */
#include "app/session/earthlink_store_host.h"

#include "app/earthlink/el_session.h"
#include "app/session/local_store.h"

namespace orvex {

namespace {

class StoreElSessionHost final : public ElSessionHost
{
public:
    explicit StoreElSessionHost(std::shared_ptr<LocalStore> store) : m_store(std::move(store)) { }

    std::optional<QString> storedText(const QString& key) const override { return m_store->text(key); }
    void storeText(const QString& key, const QString& value) override { m_store->setText(key, value); }
    void removeText(const QString& key) override { m_store->remove(key); }

private:
    // Shared ownership keeps the store alive as long as the host is.
    std::shared_ptr<LocalStore> m_store;
};

} // namespace

std::shared_ptr<ElSessionHost> earthlinkStoreHost(std::shared_ptr<LocalStore> store)
{
    // Without a store there is no host, so callers must be ready for null.
    return store ? std::make_shared<StoreElSessionHost>(std::move(store)) : nullptr;
}

} // namespace orvex
