#pragma once

class MPXMLCoder;

// An object that maps itself to and from XML by keys through an MPXMLCoder. Every operation is
// optional:
// - writing: override encodeWithXMLCoder, write the fields into the coder's current element and
//   answer true; the default answers false without touching the coder, and such an object is
//   not written;
// - updating: override setupWithXMLCoder likewise;
// - reading a new object: give the class a static
//       static std::shared_ptr<T> createWithXMLCoder(MPXMLCoder &coder);
//   that may answer null. A class without it is never read (see MPXMLDecodable).
class MPXMLCoding
{
public:
    virtual ~MPXMLCoding() = default;

    virtual bool encodeWithXMLCoder(MPXMLCoder &) const { return false; }
    virtual bool setupWithXMLCoder(MPXMLCoder &) { return false; }
};
