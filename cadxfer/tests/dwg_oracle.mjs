// Prints what the independent DWG reader (@mlightcad/libredwg-web) reads of
// each file named, one line per value group, in the form dwg_files_test
// compares: "F|file", "H|extmin|extmax", "L|layer|colour",
// "E|kind|layer|handle|numbers..." (the handle in hexadecimal, "-" for a
// vertex, of which it gives none).
import fs from 'fs';
import path from 'path';
import { pathToFileURL } from 'url';

// The package's folder (installed into the build tree), then the files.
const [pkgDir, ...files] = process.argv.slice(2);
const pkg = JSON.parse(fs.readFileSync(path.join(pkgDir, 'package.json'), 'utf8'));
const { Dwg_File_Type, LibreDwg } = await import(pathToFileURL(path.join(pkgDir, pkg.module ?? pkg.main)).href);
const lib = await LibreDwg.create(path.join(pkgDir, 'wasm') + '/');
const p3 = (p) => [p.x, p.y, p.z ?? 0];
const p2 = (p) => [p.x, p.y];
const kinds = {
    LINE: (e) => ['1', ...p3(e.startPoint), ...p3(e.endPoint)],
    POINT: (e) => ['2', ...p3(e.position)],
    CIRCLE: (e) => ['3', ...p2(e.center), e.radius],
    ARC: (e) => ['8', ...p2(e.center), e.radius, e.startAngle, e.endAngle],
    TEXT: (e) => ['7', ...p2(e.startPoint), e.textHeight, e.halign, e.text],
    SHAPE: (e) => ['4', ...p2(e.insertionPoint), e.size],
    '3DFACE': (e) => ['22', ...p3(e.corner1), ...p3(e.corner2), ...p3(e.corner3), ...p3(e.corner4)],
    // A scale the file leaves out (1) comes as 0, which no insert can have.
    INSERT: (e) => ['14', ...p2(e.insertionPoint), e.xScale || 1, e.yScale || 1, e.zScale || 1, e.rotation],
    DIMENSION: (e) => ['23', ...p3(e.definitionPoint), ...p2(e.textPoint)],
};
for (const f of files) {
    const db = lib.convert(lib.dwg_read_data(fs.readFileSync(f), Dwg_File_Type.DWG));
    console.log(`F|${path.basename(f)}`);
    const h = db.header;
    console.log(`H|${p3(h.EXTMIN).join(',')}|${p3(h.EXTMAX).join(',')}|${p3(h.INSBASE).join(',')}|` +
                `${p2(h.LIMMIN).join(',')}|${p2(h.LIMMAX).join(',')}|` +
                [h.LTSCALE, h.TEXTSIZE, h.TRACEWID, h.PDSIZE, h.ANGBASE].join(',') + '|' +
                [h.CECOLOR.index, h.ORTHOMODE, h.FILLMODE, h.PDMODE, h.LUNITS, h.LUPREC, h.AUNITS, h.AUPREC,
                 h.TILEMODE, h.ANGDIR, h.ATTMODE].join(','));
    // It adds default entries of its own, owned by their table; those of
    // the file have no owner.
    const once = (entries) => entries.filter((e) => e.ownerHandle === undefined || e.ownerHandle === '0');
    for (const l of once(db.tables.LAYER.entries)) console.log(`L|${l.name}|${l.colorIndex}`);
    for (const s of once(db.tables.STYLE.entries))
        console.log(`S|${s.name}|${s.fixedTextHeight},${s.widthFactor},${s.obliqueAngle},${s.lastHeight}|${s.font}|${s.bigFont}`);
    for (const t of once(db.tables.LTYPE.entries)) console.log(`T|${t.name}|${t.description}|${t.totalPatternLength}`);
    for (const v of once(db.tables.VPORT.entries))
        console.log(`V|${v.name}|` + [...p2(v.lowerLeftCorner), ...p2(v.upperRightCorner), ...p2(v.center), v.viewHeight,
            v.aspectRatio, v.lensLength, ...p2(v.snapSpacing), ...p2(v.gridSpacing), ...p3(v.viewDirectionFromTarget)].join(','));
    for (const m of once(db.tables.DIMSTYLE.entries))
        console.log(`D|${m.name}|` + [m.DIMSCALE, m.DIMASZ, m.DIMEXO, m.DIMDLI, m.DIMEXE, m.DIMTXT, m.DIMCEN, m.DIMTSZ,
            m.DIMTIH, m.DIMTOH, m.DIMTAD].join(','));
    const entity = (e) => {
        if (e.type === 'POLYLINE2D' || e.type === 'POLYLINE3D') {
            console.log(`E|19|${e.layer}|${e.handle}|${e.flag}`);
            for (const v of e.vertices)
                console.log(`E|20|${e.layer}|${v.handle ?? '-'}|${v.x},${v.y},${v.bulge},${v.flag}`);
            return;
        }
        const k = kinds[e.type];
        if (!k) return;
        const v = k(e);
        console.log(`E|${v[0]}|${e.layer}|${e.handle}|${v.slice(1).join(',')}`);
    };
    for (const b of db.tables.BLOCK_RECORD.entries.filter((b) => !b.name.startsWith('*MODEL_SPACE'))) {
        console.log(`B|${b.name}|${b.flags}|${p3(b.basePoint).join(',')}`);
        for (const e of b.entities ?? []) entity(e);
    }
    for (const e of db.entities) entity(e);
}
