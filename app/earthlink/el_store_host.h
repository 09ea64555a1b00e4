#pragma once

#include <memory>

namespace orvex {

class ElSessionHost;
class StoredTexts;

// A panel session's keys in the program's store (EarthLink's and SAS4's, each its own keys): the
// tokens and the remembered sign-ins go to the keychain with the store's other secrets.
std::shared_ptr<ElSessionHost> earthlinkStoreHost(std::shared_ptr<StoredTexts> store);

} // namespace orvex
