// SPDX-License-Identifier: MIT
// Validates CycloneDX JSON bills of materials against CycloneDX's own
// strict schema, with the CycloneDX project's own library
// (@cyclonedx/cyclonedx-library, and ajv for its JSON validator), found
// through NODE_PATH; and checks that the version each bill gives the
// project is its package's, the one in the package's name (2.3.0~dev
// between releases, not 2.3.0).
//
//     NODE_PATH=.../node_modules node validate_sbom.js BOM...
'use strict';
const fs = require('fs');
const { Validation } = require('@cyclonedx/cyclonedx-library');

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
    }
    return failed;
}

main(process.argv.slice(2)).then((status) => { process.exitCode = status; },
    (error) => { console.error(error); process.exitCode = 1; });
