# Writes the small workbook fixture: two sheets, "Apples" and "Pears", each with a text of its own.
import zipfile, sys
out = sys.argv[1]
ns = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
head = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
ct = head + '''<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>'''
rels = head + '''<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="''' + rel + '''/officeDocument" Target="xl/workbook.xml"/></Relationships>'''
book = head + '<workbook xmlns="' + ns + '" xmlns:r="' + rel + '"><sheets><sheet name="Apples" sheetId="1" r:id="rId1"/><sheet name="Pears" sheetId="2" r:id="rId2"/></sheets></workbook>'
bookRels = head + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' + ''.join(
    '<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>' % (i, rel, i) for i in (1, 2)) + '</Relationships>'
def sheet(text):
    return head + '<worksheet xmlns="' + ns + '"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>' + text + '</t></is></c></row></sheetData></worksheet>'
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', ct); z.writestr('_rels/.rels', rels); z.writestr('xl/workbook.xml', book)
    z.writestr('xl/_rels/workbook.xml.rels', bookRels)
    z.writestr('xl/worksheets/sheet1.xml', sheet('AppleOnlyText')); z.writestr('xl/worksheets/sheet2.xml', sheet('PearOnlyText'))
