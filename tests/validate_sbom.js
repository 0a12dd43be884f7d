// SPDX-License-Identifier: MIT
// Validates CycloneDX JSON bills of materials against CycloneDX's own
// strict schema, with the CycloneDX project's own library
// (@cyclonedx/cyclonedx-library, and ajv for its JSON validator), found
// through NODE_PATH; and checks that the version each bill gives the
// project is its package's, the one in the package's name (2.3.0~dev
// between releases, not 2.3.0); and that each licence of its own that an
// expression names, LicenseRef-..., the bill defines: a licence of that
// name with its text.
//
//     NODE_PATH=.../node_modules node validate_sbom.js BOM...
'use strict';
const fs = require('fs');
const { Validation } = require('@cyclonedx/cyclonedx-library');

// The LicenseRef- names that VALUE's licence expressions use, and those
// that its licences define, by name with their text.
function licenceReferences(value, used = new Set(), defined = new Set()) {
    if (Array.isArray(value)) {
        value.forEach((item) => licenceReferences(item, used, defined));
    } else if (value !== null && typeof value === 'object') {
        if (typeof value.expression === 'string') {
            for (const name of value.expression.match(/LicenseRef-[A-Za-z0-9.-]+/g) || []) {
                used.add(name);
            }
        }
        const { license } = value;
        if (license && typeof license.name === 'string' && license.text?.content) {
            defined.add(license.name);
        }
        Object.values(value).forEach((item) => licenceReferences(item, used, defined));
    }
    return { used, defined };
}

async function main(files) {
    if (files.length === 0) {
        console.error('usage: node validate_sbom.js BOM...');
        return 2;
    }
    let failed = 0;
    for (const file of files) {
        const text = fs.readFileSync(file, 'utf8');
        const validator = new Validation.JsonStrictValidator(JSON.parse(text).specVersion);
        const errors = await validator.validate(text);
        if (errors === null) {
            console.log(`${file}: valid`);
        } else {
            console.log(`${file}: ${JSON.stringify(errors, null, 2)}`);
            failed = 1;
        }
        const { version, description } = JSON.parse(text).metadata.component;
        const escaped = version.replace(/[.+~]/g, '\\$&');
        if (!new RegExp(`[-_]${escaped}([-_]|\\.tar|\\.zip|\\.whl)`).test(description)) {
            console.log(`${file}: the version ${version} is not its package's, ${description}`);
            failed = 1;
        }
        const { used, defined } = licenceReferences(JSON.parse(text));
        for (const name of used) {
            if (!defined.has(name)) {
                console.log(`${file}: ${name} is used and not defined, by name with its text`);
                failed = 1;
            }
        }
    }
    return failed;
}

main(process.argv.slice(2)).then((status) => { process.exitCode = status; },
    (error) => { console.error(error); process.exitCode = 1; });
