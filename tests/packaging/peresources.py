#!/usr/bin/python3
"""Prints as JSON what a Windows program carries as resources, as pefile reads
it: each resource's type, name, language and bytes, and the version record.

    peresources.py FILE

Ends with 1 and the reason on standard error where pefile refuses the file or
finds its resources or its version record damaged.
"""

import base64
import json
import struct
import sys

try:
    import pefile
except ImportError:
    sys.exit("python3-pefile is missing (tools/install-deps.sh test installs it)")


def text(b):
    return b.decode("utf-8") if isinstance(b, bytes) else str(b)


def resource_id(entry):
    return "#%d" % entry.id if entry.name is None else text(entry.name.decode())


def resources(pe):
    found = []
    for rtype in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for name in rtype.directory.entries:
            for language in name.directory.entries:
                rva = language.data.struct.OffsetToData
                size = language.data.struct.Size
                data = pe.get_data(rva, size)
                if len(data) != size:
                    raise ValueError(
                        "resource %s of type %s: %d bytes at RVA 0x%x, the file holds %d"
                        % (resource_id(name), resource_id(rtype), size, rva, len(data)))
                found.append({
                    "type": rtype.id if rtype.name is None else 0,
                    "name": resource_id(name),
                    "language": language.id,
                    "data": base64.b64encode(data).decode("ascii"),
                })
    return found


def string_entry(pe, table, key):
    # pefile reads a value up to its first NUL and keeps neither the String
    # header's Type nor its ValueLength: both are read here, from the header
    # just before the key, so that a binary value or text after a NUL shows.
    key_offset, value_offset = table.entries_offsets[key]
    _, value_length, value_type = struct.unpack_from("<HHH", pe.__data__, key_offset - 6)
    units = pe.__data__[value_offset:value_offset + 2 * value_length]
    if len(units) != 2 * value_length:
        raise ValueError("version string %s runs past the end of the file" % text(key))
    return {"type": value_type, "value": units.decode("utf-16-le").rstrip("\0")}


def versions(pe):
    records = []
    for record, fixed, infos in zip(getattr(pe, "VS_VERSIONINFO", []),
                                    getattr(pe, "VS_FIXEDFILEINFO", []),
                                    getattr(pe, "FileInfo", [])):
        strings, variables = [], []
        for info in infos:
            for table in getattr(info, "StringTable", []):
                strings.append({
                    "key": text(table.LangID),
                    "strings": {text(k): string_entry(pe, table, k) for k in table.entries},
                })
            for var in getattr(info, "Var", []):
                for key, value in var.entry.items():
                    variables.append({"key": text(key), "valueLength": var.ValueLength,
                                      "value": value})
        records.append({
            "key": text(record.Key),
            "valueLength": record.ValueLength,
            "fixed": {field: getattr(fixed, field) for field in (
                "Signature", "FileVersionMS", "FileVersionLS", "ProductVersionMS",
                "ProductVersionLS", "FileOS", "FileType")},
            "stringFileInfo": strings,
            "varFileInfo": variables,
        })
    return records


def main(path):
    try:
        pe = pefile.PE(path, fast_load=True)
        pe.parse_data_directories(
            directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
        if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
            raise ValueError("no resources")
        found = {"resources": resources(pe), "versions": versions(pe)}
    except (OSError, pefile.PEFormatError, ValueError, AttributeError, struct.error) as e:
        sys.exit("%s: %s" % (path, e))
    # The warnings of the parts read here; others (an entry point a resource
    # library does not need) are no fault of the resources.
    faults = [w for w in pe.get_warnings()
              if "resource" in w.lower() or "version information" in w or "VS_VERSION_INFO" in w]
    if faults:
        sys.exit("%s: %s" % (path, "; ".join(faults)))
    json.dump(found, sys.stdout)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: peresources.py FILE")
    main(sys.argv[1])
