#pragma once

// The holder of one replaceable service (messages, document opener, file dialogs): the service
// in use, or `Fallback` while none is installed. Installing nullptr brings the fallback back.
// Services are installed and used on the user-interface thread only.
template <class Service, class Fallback> class DefaultService {
public:
    static Service& get() { return *current(); }
    static void set(Service* service) { current() = service ? service : &fallback(); }

private:
    static Fallback& fallback()
    {
        static Fallback instance;
        return instance;
    }
    static Service*& current()
    {
        static Service* service = &fallback();
        return service;
    }
};
