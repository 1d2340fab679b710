#pragma once

// Serialises the credit-limit checks of one client's network across sessions:
// an item's check and its write run while this session holds the network, so
// that a second operator selling to the same network reads the credit after the
// first one's item is written. A session lock of the server, held by count:
// nested holds of the same network are one lock, released with the last. A
// network without a client whose credit is limited is not locked; that is read
// once per client for the life of the lock (an attendance).
class CreditLock {
public:
    CreditLock() = default;
    ~CreditLock();
    CreditLock(const CreditLock &) = delete;
    CreditLock &operator=(const CreditLock &) = delete;

    // Waits until this session holds the network of the client.
    void hold(double cliente);
    // One hold less.
    void release();
    // Lets the network go at once (before a message waits for the operator).
    void releaseAll();
    bool held() const { return m_count > 0; }

    // Holds the client's network for a scope.
    class Scope {
    public:
        Scope(CreditLock &lock, double cliente) : m_lock(lock) { m_lock.hold(cliente); }
        ~Scope() { m_lock.release(); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        CreditLock &m_lock;
    };

private:
    int m_count = 0;
    int m_key = 0;
    bool m_locked = false;
    double m_unlimitedClient = 0; // the last client found without a limited network
};
