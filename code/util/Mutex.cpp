// Mutex: thin layer over a default-attribute pthread mutex.
#include "util/Mutex.h"

Mutex::Mutex() { pthread_mutex_init(&_mutex, nullptr); }
Mutex::~Mutex() { pthread_mutex_destroy(&_mutex); }
void Mutex::lock() { pthread_mutex_lock(&_mutex); }
void Mutex::unlock() { pthread_mutex_unlock(&_mutex); }
bool Mutex::tryLock() { return pthread_mutex_trylock(&_mutex) == 0; }
