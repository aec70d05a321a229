<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Widget</name>
    <message>
        <source>端口</source>
        <translation>PORT</translation>
    </message>
    <message>
        <source>起始波特率</source>
        <translation>Start Baudrate</translation>
    </message>
    <message>
        <source>更新波特率</source>
        <translation>Update Baudrate</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>程序</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>选择程序</source>
        <translation>Select Program</translation>
    </message>
    <message>
        <source>更新程序</source>
        <translation>Update Program</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
