# The panels' encrypted bodies are OpenSSL's salted AES.
target_link_libraries(orvex_sas4 PUBLIC OpenSSL::Crypto)
