// Entry of the application library; filled by the host integration.
extern "C" __attribute__((visibility("default"))) int orvex_app_main(const void*)
{
    return 0;
}
