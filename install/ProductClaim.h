#pragma once

#include "install/InstallPlatform.h"

#include <string>

// The product claimed for one installer or uninstaller run (InstallPlatform::ClaimProduct), given
// back at Release or, whatever ends the run, with the object.
class ProductClaim {
public:
    ProductClaim(InstallPlatform& platform, const std::string& product) : m_platform(platform)
    {
        m_held = platform.ClaimProduct(product);
    }
    ~ProductClaim() { Release(); }
    ProductClaim(const ProductClaim&) = delete;
    ProductClaim& operator=(const ProductClaim&) = delete;

    // False when another process holds the product.
    bool Held() const { return m_held; }
    void Release()
    {
        if (m_held)
            m_platform.ReleaseProduct();
        m_held = false;
    }

private:
    InstallPlatform& m_platform;
    bool m_held = false;
};
