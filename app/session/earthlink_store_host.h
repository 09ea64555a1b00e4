#pragma once

#include <memory>

namespace orvex {

class ElSessionHost;
class LocalStore;

// The EarthLink session's keys in the program's store: the token, its owner and the remembered
// login go to the keychain with the store's other secrets.
std::shared_ptr<ElSessionHost> earthlinkStoreHost(std::shared_ptr<LocalStore> store);

} // namespace orvex
