#pragma once

#include <QByteArray>

// Certificates made at run time with OpenSSL, so no key material is ever checked in.
struct TestAuthority
{
    QByteArray caCertificatePem;
    QByteArray caKeyPem;
};

struct ServerCertificate
{
    QByteArray certificatePem;
    QByteArray keyPem; // EC P-256
};

namespace TestCertificates {
// A fresh self-signed certificate authority.
TestAuthority makeAuthority(const QByteArray &commonName);
// A server certificate for 127.0.0.1 and localhost, signed by the authority.
ServerCertificate makeServerCertificate(const TestAuthority &authority);
} // namespace TestCertificates
